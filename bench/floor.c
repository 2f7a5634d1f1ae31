/* The floor of an in-place rewrite, to time navstamp against: for every .htm page in a
 * directory, read it, write its bytes to a temporary file beside it, rename that over the
 * page. Nothing more: no parsing, no checks, no care for modes or owners.
 *   floor <directory> */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buf[1 << 20];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DIR* d = opendir(argv[1]);
  if (!d) return 1;
  int dir = dirfd(d);
  /* The whole listing first: a renamed page must not come up again. */
  size_t count = 0, cap = 1024;
  char** names = malloc(cap * sizeof *names);
  for (struct dirent* e; (e = readdir(d));) {
    size_t len = strlen(e->d_name);
    if (len < 4 || strcmp(e->d_name + len - 4, ".htm") != 0) continue;
    if (count == cap) names = realloc(names, (cap *= 2) * sizeof *names);
    names[count++] = strdup(e->d_name);
  }
  for (size_t i = 0; i < count; ++i) {
    int in = openat(dir, names[i], O_RDONLY);
    if (in < 0) return 1;
    size_t have = 0;
    for (ssize_t n; (n = read(in, buf + have, sizeof buf - have)) > 0;) have += (size_t)n;
    close(in);
    char temp[4096];
    snprintf(temp, sizeof temp, ".%s.tmp", names[i]);
    int out = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0 || write(out, buf, have) != (ssize_t)have || close(out) != 0) return 1;
    if (renameat(dir, temp, dir, names[i]) != 0) return 1;
    free(names[i]);
  }
  free(names);
  closedir(d);
  return 0;
}
