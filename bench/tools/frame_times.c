/* Frame times of the real program, measured from outside it: preloaded
 * (LD_PRELOAD=libvorrak_frame_times.so), it wraps SDL_PollEvent,
 * SDL_RenderPresent and the sleeps of the thread that presents, and writes one
 * line per drawn frame to the file VORRAK_FRAME_TIMES names when the program
 * ends:
 *   <present, CLOCK_MONOTONIC ns> <frame, ns> <since the last present, ns> <frame's CPU time, ns>
 * A frame runs from the first event poll of the loop turn that draws it to the
 * first sleep or event poll after its present, so it holds the wait for the
 * frame lock, the drawing, the present and whatever the frame's end carries out
 * (screenshots, thumbnails) - everything that keeps the next frame waiting.
 * The CPU time is the presenting thread's own over the same span: on a busy
 * machine the frame's wall time holds the waits for a processor too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef union SDL_Event SDL_Event;
typedef struct SDL_Renderer SDL_Renderer;

enum { capacity = 1 << 20 };

static struct {
    int64_t present;
    int64_t frame;
    int64_t gap;
    int64_t cpu;
} frames[capacity];
static size_t count;
static pthread_t presenter;
static int presenterKnown;
static int64_t turnStart;  /* first poll of the current loop turn, 0 while none */
static int64_t turnStartCpu;
static int64_t presented;  /* the present waiting for its frame's end, 0 while none */
static int64_t lastPresent;
static int sleeping;       /* the loop is asleep: the next poll starts a turn */

static int64_t now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int64_t threadCpu(void) {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int onPresenter(void) { return presenterKnown && pthread_equal(pthread_self(), presenter); }

/* The frame that was presented ends here. */
static void endFrame(int64_t at) {
    if (presented && count < capacity) {
        frames[count].present = presented;
        frames[count].frame = at - turnStart;
        frames[count].gap = lastPresent ? presented - lastPresent : 0;
        frames[count].cpu = threadCpu() - turnStartCpu;
        ++count;
    }
    if (presented) lastPresent = presented;
    presented = 0;
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (onPresenter()) {
        int64_t const at = now();
        if (presented) {
            endFrame(at);
            turnStart = at;
            turnStartCpu = threadCpu();
        } else if (sleeping || !turnStart) {
            turnStart = at;
            turnStartCpu = threadCpu();
        }
        sleeping = 0;
    }
    return real(event);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!presenterKnown) {
        presenter = pthread_self();
        presenterKnown = 1;
    }
    real(renderer);
    if (onPresenter() && turnStart) presented = now();
}

static void beforeSleep(void) {
    if (!onPresenter()) return;
    if (presented) endFrame(now());
    sleeping = 1;
}

int nanosleep(struct timespec const* request, struct timespec* remaining) {
    static int (*real)(struct timespec const*, struct timespec*);
    if (!real) real = (int (*)(struct timespec const*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    beforeSleep();
    return real(request, remaining);
}

int clock_nanosleep(clockid_t clock, int flags, struct timespec const* request, struct timespec* remaining) {
    static int (*real)(clockid_t, int, struct timespec const*, struct timespec*);
    if (!real) real = (int (*)(clockid_t, int, struct timespec const*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
    beforeSleep();
    return real(clock, flags, request, remaining);
}

__attribute__((destructor)) static void writeFrames(void) {
    char const* path = getenv("VORRAK_FRAME_TIMES");
    if (!path || count == 0) return;
    FILE* out = fopen(path, "w");
    if (!out) return;
    for (size_t i = 0; i < count; ++i)
        fprintf(out, "%lld %lld %lld %lld\n", (long long)frames[i].present, (long long)frames[i].frame,
                (long long)frames[i].gap, (long long)frames[i].cpu);
    fclose(out);
}
