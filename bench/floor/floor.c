/* The floors TALMIR's outbound work is measured against, and the tools of
 * bench/outbound_floors.sh:
 *
 *   floor generate ROOT NODES   an outbound of NODES destinations under ROOT
 *   floor names ROOT            readdir of every directory a scan reads, no stat:
 *                               the batch scan's floor, since it needs only names
 *   floor walk ROOT             readdir + fstatat of every entry (what a scan
 *                               with sizes, `verbose`, reads)
 *   floor rename ROOT FROM TO [FROM TO]...
 *                               rename(2) of every file whose extension is a FROM
 *   floor measure CMD ARG...    runs CMD; prints its CPU milliseconds, peak KB, exit
 *                               code and the bytes it wrote to storage
 *   floor append TARGET SOURCE...
 *                               appends each SOURCE to TARGET and unlinks it: the
 *                               floor of joining many nodes' mail into one
 *   floor history FILE SESSIONS a history file of SESSIONS sessions (TALMIR.HIS
 *                               layout): 2,000 nodes and their points, both
 *                               directions, a tenth failed, over a year's days
 *
 * The outbound: the main zone's directory ROOT/out (zone 2) and ROOT/out.001,
 * out.003 and out.004, a tenth of the nodes each; 5% of the destinations are
 * points, five to a point directory; every destination has three lower-case
 * files: a normal flow file, a normal packet and a file request. The walk and
 * the renames visit the same directories a scan does: ROOT/out*, and the point
 * directories inside them. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

static void die(const char* what, const char* path) {
  fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
  exit(2);
}

static void put(const char* dir, const char* name, const char* content, size_t length) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, content, length) != (ssize_t)length || close(fd) != 0) die("cannot write", path);
}

static void makeDir(const char* path) {
  if (mkdir(path, 0755) != 0 && errno != EEXIST) die("cannot make", path);
}

static void nodeFiles(const char* dir, unsigned base) {
  char name[32], line[4200];
  static char packet[100];
  memset(packet, 'P', 58);
  memset(packet + 58, 'm', 40);
  packet[98] = packet[99] = 0;
  snprintf(name, sizeof name, "%08x.flo", base);
  int n = snprintf(line, sizeof line, "^%s/%08x.su0\r\n", dir, base);
  put(dir, name, line, (size_t)n);
  snprintf(name, sizeof name, "%08x.out", base);
  put(dir, name, packet, sizeof packet);
  snprintf(name, sizeof name, "%08x.req", base);
  put(dir, name, "FILES\r\n", 7);
}

static int generate(const char* root, int nodes) {
  static const char* zones[] = {"out", "out.001", "out.003", "out.004"};
  char dirs[4][4096];
  makeDir(root);
  for (int z = 0; z < 4; ++z) {
    snprintf(dirs[z], sizeof dirs[z], "%s/%s", root, zones[z]);
    makeDir(dirs[z]);
  }
  int points = nodes / 20;
  for (int i = 0; i < nodes - points; ++i) {
    int z = i % 10 < 7 ? 0 : i % 10 - 6;
    nodeFiles(dirs[z], (unsigned)(100 + i / 1000) << 16 | (unsigned)(i % 1000));
  }
  for (int p = 0; p < points; ++p) {
    char pointDir[4200];
    snprintf(pointDir, sizeof pointDir, "%s/%04x%04x.pnt", dirs[p / 5 % 4], 5000u, (unsigned)(p / 5));
    makeDir(pointDir);
    nodeFiles(pointDir, (unsigned)(p % 5 + 1));
  }
  return 0;
}

typedef void (*Visit)(int dirFd, const char* name, const char* ext, void* context);

static long visitDirectory(const char* path, Visit visit, void* context, int depth) {
  DIR* d = opendir(path);
  if (!d) return 0;
  int fd = dirfd(d);
  long count = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    const char* dot = strrchr(e->d_name, '.');
    const char* ext = dot ? dot + 1 : "";
    if (depth == 0 && e->d_type == DT_DIR && strcasecmp(ext, "pnt") == 0) {
      char inner[4200];
      snprintf(inner, sizeof inner, "%s/%s", path, e->d_name);
      count += visitDirectory(inner, visit, context, 1);
      continue;
    }
    visit(fd, e->d_name, ext, context);
    ++count;
  }
  closedir(d);
  return count;
}

/* ROOT/out and every ROOT/out.??? */
static long visitOutbound(const char* root, Visit visit, void* context) {
  DIR* d = opendir(root);
  if (!d) die("cannot read", root);
  long count = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (strncmp(e->d_name, "out", 3) != 0 || (e->d_name[3] != 0 && e->d_name[3] != '.')) continue;
    char path[4200];
    snprintf(path, sizeof path, "%s/%s", root, e->d_name);
    count += visitDirectory(path, visit, context, 0);
  }
  closedir(d);
  return count;
}

static void nameOne(int dirFd, const char* name, const char* ext, void* context) {
  (void)dirFd;
  (void)ext;
  *(long long*)context += (long long)strlen(name);
}

static void statOne(int dirFd, const char* name, const char* ext, void* context) {
  (void)ext;
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) *(long long*)context += st.st_size;
}

struct Renames {
  char** pairs; /* from, to, from, to, ... */
  int count;
  long done;
};

static void renameOne(int dirFd, const char* name, const char* ext, void* context) {
  struct Renames* r = context;
  for (int i = 0; i < r->count; i += 2) {
    if (strcmp(ext, r->pairs[i]) != 0) continue;
    char newName[512];
    snprintf(newName, sizeof newName, "%.*s%s", (int)(ext - name), name, r->pairs[i + 1]);
    if (renameat(dirFd, name, dirFd, newName) == 0) ++r->done;
    return;
  }
}

static void put16(unsigned char* p, unsigned v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

static void put32(unsigned char* p, unsigned v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

static int history(const char* path, long sessions) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  FILE* f = fopen(path, "wb");
  if (!f) die("cannot write", path);
  unsigned char header[28] = {0};
  memcpy(header, "HREV:  1. 0.pre1", 16);
  long out = 0;
  for (long i = 0; i < sessions; ++i) out += i % 2 == 0;
  put32(header + 20, (unsigned)(sessions - out));
  put32(header + 24, (unsigned)out);
  fwrite(header, 1, sizeof header, f);
  unsigned seed = 12345;
  for (long i = 0; i < sessions; ++i) {
    unsigned char r[84] = {0};
    seed = seed * 1103515245u + 12345u;
    unsigned node = seed >> 16;
    int point = node % 7 == 0 ? (int)(node % 5 + 1) : 0;
    put16(r, 2);
    put16(r + 2, 5000 + node % 40);
    put16(r + 4, node % 50 + 1);
    put16(r + 6, (unsigned)point);
    put16(r + 8, point ? 2 : 1);
    put16(r + 10, seed % 3);
    put16(r + 12, seed % 2);
    put16(r + 14, (seed >> 3) % 3);
    put16(r + 16, (seed >> 5) % 2);
    put32(r + 24, (seed >> 4) % 100000);
    put32(r + 28, (seed >> 6) % 100000);
    put32(r + 32, (seed >> 8) % 1000000);
    put32(r + 36, (seed >> 10) % 1000000);
    int day = (int)(i * 365 / sessions);
    snprintf((char*)r + 40, 8, "%02d:%02d", (int)(seed % 20), (int)((seed >> 7) % 60));
    snprintf((char*)r + 48, 16, "%02d %s %02d:%02d:%02d", day % 28 + 1, months[day / 31 % 12],
             (int)(i / 60 % 24), (int)(i % 60), (int)(seed % 60));
    put16(r + 64, 2026 | (unsigned)(day % 7) << 12);
    unsigned flags = (i % 2 == 0 ? 0x01 : 0x02) | 0x04 | (i % 10 == 3 ? 0x08 : 0) | 0x10;
    put16(r + 66, flags);
    put16(r + 68, 1 + i % 4);
    put32(r + 72, 33600);
    fwrite(r, 1, sizeof r, f);
  }
  if (fclose(f) != 0) die("cannot write", path);
  return 0;
}

static double millis(struct timeval t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

static int measure(char** argv) {
  pid_t child = fork();
  if (child < 0) die("cannot fork", argv[0]);
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) die("cannot wait for", argv[0]);
  printf("%.3f %ld %d %lld\n", millis(usage.ru_utime) + millis(usage.ru_stime), usage.ru_maxrss,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), (long long)usage.ru_oublock * 512);
  return 0;
}

static int append(const char* target, char** sources, int count) {
  int out = open(target, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) die("cannot write", target);
  static char buffer[1 << 16];
  for (int i = 0; i < count; ++i) {
    int in = open(sources[i], O_RDONLY);
    if (in < 0) die("cannot read", sources[i]);
    ssize_t got;
    while ((got = read(in, buffer, sizeof buffer)) > 0)
      if (write(out, buffer, (size_t)got) != got) die("cannot write", target);
    close(in);
    if (unlink(sources[i]) != 0) die("cannot remove", sources[i]);
  }
  if (fsync(out) != 0 || close(out) != 0) die("cannot write", target);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && strcmp(argv[1], "generate") == 0) return generate(argv[2], atoi(argv[3]));
  if (argc == 3 && strcmp(argv[1], "names") == 0) {
    long long bytes = 0;
    long count = visitOutbound(argv[2], nameOne, &bytes);
    printf("%ld entries, %lld bytes of names\n", count, bytes);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "walk") == 0) {
    long long bytes = 0;
    long count = visitOutbound(argv[2], statOne, &bytes);
    printf("%ld entries, %lld bytes\n", count, bytes);
    return 0;
  }
  if (argc >= 5 && argc % 2 == 1 && strcmp(argv[1], "rename") == 0) {
    struct Renames r = {argv + 3, argc - 3, 0};
    visitOutbound(argv[2], renameOne, &r);
    printf("%ld renamed\n", r.done);
    return 0;
  }
  if (argc >= 3 && strcmp(argv[1], "measure") == 0) return measure(argv + 2);
  if (argc >= 4 && strcmp(argv[1], "append") == 0) return append(argv[2], argv + 3, argc - 3);
  if (argc == 4 && strcmp(argv[1], "history") == 0) return history(argv[2], atol(argv[3]));
  fprintf(stderr, "usage: floor generate ROOT NODES | names ROOT | walk ROOT | append TARGET SOURCE... | rename ROOT FROM TO... | measure CMD... | history FILE SESSIONS\n");
  return 2;
}
