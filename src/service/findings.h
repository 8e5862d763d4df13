// The findings of `check`: one line per thing proved or disproved, collected
// in order so that the report can be printed as text or handed to a script.
#pragma once

#include <string>
#include <vector>

namespace brindle::fileserver {

struct Finding {
  std::string level;  // "ok", "warn" or "fail"
  std::string subject;
  std::string message;
  // Only for the rights of one principal on one share; empty otherwise.
  std::string share;
  std::string principal;   // "user ann", "group staff", "guests"
  std::string configured;  // "read only", "read and write"
  std::string enforced;    // the same words, "no access" or "unknown: needs root"
};

class Findings {
 public:
  void passed(const std::string& subject, const std::string& message) { add("ok", subject, message); }
  void warned(const std::string& subject, const std::string& message) { add("warn", subject, message); }
  void failed(const std::string& subject, const std::string& message) { add("fail", subject, message); }
  // A finding with all its fields.
  void record(Finding finding) { all_.push_back(std::move(finding)); }

  const std::vector<Finding>& all() const { return all_; }
  size_t count(const std::string& level) const;
  size_t failures() const { return count("fail"); }

 private:
  void add(const char* level, const std::string& subject, const std::string& message) {
    all_.push_back({level, subject, message, {}, {}, {}, {}});
  }
  std::vector<Finding> all_;
};

// One line per finding ("fail share docs  ...") and the summary line.
std::string findingsText(const Findings& f);

// The findings as one JSON array of objects with "level", "subject" and
// "message", and for the rights of a principal also "share", "principal",
// "configured" and "enforced"; one object a line. Bytes that are not UTF-8
// become U+FFFD.
std::string findingsJson(const Findings& f);

// The subject of a share's findings: "share <name>".
std::string shareSubject(const std::string& name);

// Compares a generated file on disk with the text the settings generate.
void checkFileContent(Findings& f, const std::string& path, const std::string& generated);

}  // namespace brindle::fileserver
