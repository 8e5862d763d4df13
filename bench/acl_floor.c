/* The least a walk that reads every entry's access ACL can cost: the folder
   listings (as find reads them) and one getxattrat per entry, with nothing
   done with what it reads. acl_floor DIR */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif

struct xattr_args {
  unsigned long long value;
  unsigned int size;
  unsigned int flags;
};
struct dirent64 {
  unsigned long long ino;
  long long off;
  unsigned short reclen;
  unsigned char type;
  char name[];
};

static long entries;

static void walk(int dir) {
  char buf[32768];
  long got;
  while ((got = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0) {
    for (long at = 0; at < got;) {
      struct dirent64 *e = (struct dirent64 *)(buf + at);
      at += e->reclen;
      if (strcmp(e->name, ".") == 0 || strcmp(e->name, "..") == 0) continue;
      char value[512];
      struct xattr_args args = {(unsigned long)value, sizeof value, 0};
      syscall(SYS_getxattrat, dir, e->name, AT_SYMLINK_NOFOLLOW, "system.posix_acl_access", &args, sizeof args);
      entries++;
      if (e->type == 4 /* DT_DIR */) {
        int child = openat(dir, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
          walk(child);
          close(child);
        }
      }
    }
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: acl_floor DIR\n");
    return 2;
  }
  int dir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    perror(argv[1]);
    return 1;
  }
  walk(dir);
  printf("%ld\n", entries);
  return 0;
}
