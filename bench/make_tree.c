/* Makes a tree of N empty files under a folder, 1,000 to a subfolder, with a
   few subfolders nested deeper: make_tree DIR N */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_tree DIR N\n");
    return 2;
  }
  long n = atol(argv[2]);
  char path[4096];
  if (mkdir(argv[1], 0755) != 0) perror(argv[1]);
  for (long i = 0; i < n; i++) {
    if (i % 1000 == 0) {
      /* every tenth subfolder one level deeper */
      if ((i / 1000) % 10 == 9) {
        snprintf(path, sizeof path, "%s/d%ld", argv[1], i / 1000 - 1);
        snprintf(path + strlen(path), sizeof path - strlen(path), "/d%ld", i / 1000);
      } else {
        snprintf(path, sizeof path, "%s/d%ld", argv[1], i / 1000);
      }
      if (mkdir(path, 0755) != 0) {
        perror(path);
        return 1;
      }
    }
    char file[4200];
    snprintf(file, sizeof file, "%s/f%ld", path, i);
    int fd = open(file, O_CREAT | O_WRONLY | O_EXCL, i % 7 == 0 ? 0755 : 0644);
    if (fd < 0) {
      perror(file);
      return 1;
    }
    close(fd);
  }
  return 0;
}
