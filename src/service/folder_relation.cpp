/*
 * Relates two absolute paths by string comparison on whole path components.
 */
#include "service/folder_relation.h"

namespace brindle::fileserver {

namespace {

bool isInside(const std::string& inner, const std::string& outer) {
  // The inner path must be strictly longer and have a slash right after the prefix, so /srv/docs2
  // is not inside /srv/docs; "/" is exempt from that slash test.
  return inner.size() > outer.size() && inner.starts_with(outer) && (outer == "/" || inner[outer.size()] == '/');
}

}  // namespace

std::optional<std::string> folderRelation(const std::string& shareFolder, const std::string& other) {
  if (other == shareFolder) return "the same folder " + other;
  if (isInside(shareFolder, other)) return "the folder " + other + " around it";
  if (isInside(other, shareFolder)) return "the folder " + other + " inside it";
  return std::nullopt;
}

}  // namespace brindle::fileserver
