// A preloaded library for finding tests that wait a fixed number of frames (or of simulated
// seconds) for what another thread delivers: every thread but the main one wakes late, as on a
// machine whose cores are all busy — STARVE_MS (default 30) after each condition-variable wait,
// each poll/select that returned something, each accept and at its start. A test that waits on
// the event, bounded by the wall clock, still passes; one that counts frames fails.
//
//   gcc -shared -fPIC -O2 -o /tmp/late-threads.so scripts/late-threads.c -ldl
//   cd build/debug/tests/src/model
//   STARVE_MS=300 LD_PRELOAD=/tmp/late-threads.so ./app_model_panel_tests
//
// (Server tests that open hundreds of connections at once time out under long delays by design.)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
static int delay_ms(void) {
    static int ms = -1;
    if (ms < 0) {
        const char* e = getenv("STARVE_MS");
        ms = e ? atoi(e) : 30;
    }
    return ms;
}
static void late(void) {
    if (syscall(SYS_gettid) == getpid()) return;
    struct timespec ts = {delay_ms() / 1000, (delay_ms() % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}
struct tramp {
    void* (*fn)(void*);
    void* arg;
};
static void* start(void* p) {
    struct tramp t = *(struct tramp*)p;
    free(p);
    late();
    return t.fn(t.arg);
}
int pthread_create(pthread_t* th, const pthread_attr_t* a, void* (*fn)(void*), void* arg) {
    static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    if (!real) real = dlsym(RTLD_NEXT, "pthread_create");
    struct tramp* t = malloc(sizeof *t);
    t->fn = fn;
    t->arg = arg;
    return real(th, a, start, t);
}
#define REAL(name)                        \
    static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    static int (*real)(pthread_cond_t*, pthread_mutex_t*);
    if (!real) real = dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2");
    int r = real(c, m);
    pthread_mutex_unlock(m);
    late();
    pthread_mutex_lock(m);
    return r;
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) {
    static int (*real)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    if (!real) real = dlvsym(RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2");
    int r = real(c, m, t);
    pthread_mutex_unlock(m);
    late();
    pthread_mutex_lock(m);
    return r;
}
int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t k,
                           const struct timespec* t) {
    REAL(pthread_cond_clockwait);
    int r = real_pthread_cond_clockwait(c, m, k, t);
    pthread_mutex_unlock(m);
    late();
    pthread_mutex_lock(m);
    return r;
}
int poll(struct pollfd* f, nfds_t n, int timeout) {
    REAL(poll);
    int r = real_poll(f, n, timeout);
    if (r > 0) late();
    return r;
}
int select(int n, fd_set* a, fd_set* b, fd_set* c, struct timeval* t) {
    REAL(select);
    int r = real_select(n, a, b, c, t);
    if (r > 0) late();
    return r;
}
int accept(int s, struct sockaddr* a, socklen_t* l) {
    REAL(accept);
    int r = real_accept(s, a, l);
    late();
    return r;
}
int accept4(int s, struct sockaddr* a, socklen_t* l, int f) {
    REAL(accept4);
    int r = real_accept4(s, a, l, f);
    late();
    return r;
}
