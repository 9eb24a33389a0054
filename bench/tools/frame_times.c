/* Frame times of the real program, measured from outside it: preloaded
 * (LD_PRELOAD=libvorrak_frame_times.so), it wraps SDL_PollEvent,
 * SDL_RenderPresent and the sleeps of the thread that presents, and writes one
 * line per drawn frame to the file VORRAK_FRAME_TIMES names when the program
 * ends:
 *   <present, CLOCK_MONOTONIC ns> <frame, ns> <since the last present, ns> <frame's CPU time, ns>
 *   <off-screen, ns> <read-back, ns> <lock wait, ns> <off-screen CPU, ns>
 *   <off-screen clears, ns> <off-screen copies, ns> <off-screen fills, ns>
 * The last four split the frame further: the time spent drawing into an
 * off-screen target after the present (SDL_SetRenderTarget to a texture until
 * back to the window: the thumbnail of a save), the whole-picture read-backs
 * in the frame (SDL_RenderReadPixels without a rectangle), the time the
 * presenting thread waited for a mutex another thread held (the frame lock
 * while the game thread plays and saves: a lock call that did not get it at
 * once, or the span from a failed try of a mutex to the call that takes it,
 * which is how the frame lock waits while the loop goes on taking events),
 * and the thread's CPU time in the
 * off-screen drawing. The clears, copies and fills drawn off-screen are each
 * flushed at once (SDL would batch them into the next read-back), so each
 * holds its own work; what the off-screen time holds besides them and the
 * read-back is the program's own drawing (the tile compositor) and the text.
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
    int64_t offscreen;
    int64_t readBack;
    int64_t lockWait;
    int64_t offscreenCpu;
    int64_t clear;
    int64_t copy;
    int64_t fill;
    int64_t calls[2 * 10];
} frames[capacity];
/* Per frame of the presenting thread, on screen and off, the drawing calls
 * that may dominate it: time (flushed before and after, so SDL's batch does the
 * work inside the call) and count, in this order. */
enum { slotClear, slotCopy, slotCopyEx, slotFill, slotLine, slotFromSurface, slotUpdate, slotCreate, slotPresent,
       slotGeometry, slots };
static int64_t callSums[2 * slots];
static int64_t clearSum;
static int64_t copySum;
static int64_t fillSum;
static int64_t offscreenStart;  /* the off-screen drawing under way, 0 while none */
static int64_t offscreenStartCpu;
static int64_t offscreenSum;
static int64_t offscreenCpuSum;
static int64_t readBackSum;
static int64_t lockWaitSum;
static pthread_mutex_t* tried;  /* the mutex a try of the presenting thread found held, 0 while none */
static int64_t triedSince;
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
        frames[count].offscreen = offscreenSum;
        frames[count].readBack = readBackSum;
        frames[count].lockWait = lockWaitSum;
        frames[count].offscreenCpu = offscreenCpuSum;
        frames[count].clear = clearSum;
        frames[count].copy = copySum;
        frames[count].fill = fillSum;
        for (int i = 0; i < 2 * slots; ++i) frames[count].calls[i] = callSums[i];
        ++count;
    }
    for (int i = 0; i < 2 * slots; ++i) callSums[i] = 0;
    offscreenSum = offscreenCpuSum = readBackSum = lockWaitSum = 0;
    tried = 0;  /* a try given up: its wait ended with the frame */
    clearSum = copySum = fillSum = 0;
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
    int64_t const start = now();
    real(renderer);
    if (onPresenter() && turnStart) {
        presented = now();
        callSums[2 * slotPresent] += presented - start;
        callSums[2 * slotPresent + 1] += 1;
    }
}

int SDL_SetRenderTarget(SDL_Renderer* renderer, void* texture) {
    static int (*real)(SDL_Renderer*, void*);
    if (!real) real = (int (*)(SDL_Renderer*, void*))dlsym(RTLD_NEXT, "SDL_SetRenderTarget");
    if (onPresenter() && presented && texture && !offscreenStart) {
        offscreenStart = now();
        offscreenStartCpu = threadCpu();
    }
    int const result = real(renderer, texture);
    if (onPresenter() && !texture && offscreenStart) {
        offscreenSum += now() - offscreenStart;
        offscreenCpuSum += threadCpu() - offscreenStartCpu;
        offscreenStart = 0;
    }
    return result;
}

typedef struct SDL_Rect SDL_Rect;

int SDL_RenderReadPixels(SDL_Renderer* renderer, SDL_Rect const* rect, uint32_t format, void* pixels, int pitch) {
    static int (*real)(SDL_Renderer*, SDL_Rect const*, uint32_t, void*, int);
    if (!real) real = (int (*)(SDL_Renderer*, SDL_Rect const*, uint32_t, void*, int))dlsym(RTLD_NEXT, "SDL_RenderReadPixels");
    if (rect || !onPresenter()) return real(renderer, rect, format, pixels, pitch);
    int64_t const start = now();
    int const result = real(renderer, rect, format, pixels, pitch);
    readBackSum += now() - start;
    return result;
}

/* A drawing call of the presenting thread, flushed at once and timed into its
 * slot; off-screen, into `sum` too. */
#define TIMED_CALL(result_t, name, slot, sum, params, args)                                \
    result_t name params {                                                                \
        static result_t (*real) params;                                                   \
        static int (*flush)(SDL_Renderer*);                                               \
        if (!real) {                                                                      \
            real = (result_t(*) params)dlsym(RTLD_NEXT, #name);                           \
            flush = (int (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderFlush");          \
        }                                                                                 \
        if (!onPresenter() || !turnStart || sleeping) return real args;                   \
        if (FLUSHED) flush(renderer);                                                     \
        int64_t const start = now();                                                      \
        result_t const result = real args;                                                \
        if (FLUSHED) flush(renderer);                                                     \
        int64_t const spent = now() - start;                                              \
        callSums[2 * slot] += spent;                                                      \
        callSums[2 * slot + 1] += 1;                                                      \
        if (offscreenStart) sum += spent;                                                 \
        return result;                                                                    \
    }

typedef struct SDL_FRect SDL_FRect;
typedef struct SDL_FPoint SDL_FPoint;
typedef struct SDL_Point SDL_Point;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Vertex SDL_Vertex;
static int64_t otherSum;
#define FLUSHED 1
TIMED_CALL(int, SDL_RenderClear, slotClear, clearSum, (SDL_Renderer* renderer), (renderer))
TIMED_CALL(int, SDL_RenderCopy, slotCopy, copySum,
           (SDL_Renderer* renderer, SDL_Texture* texture, SDL_Rect const* from, SDL_Rect const* to),
           (renderer, texture, from, to))
TIMED_CALL(int, SDL_RenderCopyF, slotCopy, copySum,
           (SDL_Renderer* renderer, SDL_Texture* texture, SDL_Rect const* from, SDL_FRect const* to),
           (renderer, texture, from, to))
TIMED_CALL(int, SDL_RenderCopyEx, slotCopyEx, otherSum,
           (SDL_Renderer* renderer, SDL_Texture* texture, SDL_Rect const* from, SDL_Rect const* to, double angle,
            SDL_Point const* centre, int flip),
           (renderer, texture, from, to, angle, centre, flip))
TIMED_CALL(int, SDL_RenderCopyExF, slotCopyEx, otherSum,
           (SDL_Renderer* renderer, SDL_Texture* texture, SDL_Rect const* from, SDL_FRect const* to, double angle,
            SDL_FPoint const* centre, int flip),
           (renderer, texture, from, to, angle, centre, flip))
TIMED_CALL(int, SDL_RenderFillRect, slotFill, fillSum, (SDL_Renderer* renderer, SDL_Rect const* rect), (renderer, rect))
TIMED_CALL(int, SDL_RenderFillRectF, slotFill, fillSum, (SDL_Renderer* renderer, SDL_FRect const* rect),
           (renderer, rect))
TIMED_CALL(int, SDL_RenderDrawLine, slotLine, otherSum, (SDL_Renderer* renderer, int x1, int y1, int x2, int y2),
           (renderer, x1, y1, x2, y2))
TIMED_CALL(int, SDL_RenderGeometry, slotGeometry, otherSum,
           (SDL_Renderer* renderer, SDL_Texture* texture, SDL_Vertex const* vertices, int count, int const* indices,
            int indexCount),
           (renderer, texture, vertices, count, indices, indexCount))
#undef FLUSHED
#define FLUSHED 0
TIMED_CALL(SDL_Texture*, SDL_CreateTextureFromSurface, slotFromSurface, otherSum,
           (SDL_Renderer* renderer, SDL_Surface* surface), (renderer, surface))
TIMED_CALL(SDL_Texture*, SDL_CreateTexture, slotCreate, otherSum,
           (SDL_Renderer* renderer, uint32_t format, int access, int w, int h), (renderer, format, access, w, h))
static SDL_Renderer* const renderer = 0;
TIMED_CALL(int, SDL_UpdateTexture, slotUpdate, otherSum,
           (SDL_Texture* texture, SDL_Rect const* rect, void const* pixels, int pitch), (texture, rect, pixels, pitch))
#undef FLUSHED

static int (*realTryLock)(pthread_mutex_t*);

static int tryLockOnce(pthread_mutex_t* mutex) {
    if (!realTryLock) realTryLock = (int (*)(pthread_mutex_t*))dlsym(RTLD_NEXT, "pthread_mutex_trylock");
    return realTryLock(mutex);
}

/* The presenting thread took `mutex`: a wait that began with a failed try of it ends. */
static void taken(pthread_mutex_t* mutex) {
    if (tried != mutex) return;
    lockWaitSum += now() - triedSince;
    tried = 0;
}

/* Only a lock that is not free at once is timed: the wait is what counts. */
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    static int (*real)(pthread_mutex_t*);
    if (!real) real = (int (*)(pthread_mutex_t*))dlsym(RTLD_NEXT, "pthread_mutex_lock");
    if (!onPresenter()) return real(mutex);
    if (tryLockOnce(mutex) != 0) {
        int64_t const start = now();
        int const result = real(mutex);
        /* Inside a wait made of tries, that wait's span holds this one. */
        if (tried) {
            taken(mutex);
        } else {
            lockWaitSum += now() - start;
        }
        return result;
    }
    taken(mutex);
    return 0;
}

/* A wait made of tries (the frame lock's, which sleeps on a condition between
 * them) counts from the first try that finds the mutex held to the call that
 * takes it. */
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    int const result = tryLockOnce(mutex);
    if (!onPresenter()) return result;
    if (result == 0) {
        taken(mutex);
    } else if (!tried) {
        tried = mutex;
        triedSince = now();
    }
    return result;
}

static void beforeSleep(void) {
    if (!onPresenter()) return;
    if (presented) endFrame(now());
    sleeping = 1;
    /* The frame lock waits on a condition between its tries, never asleep: a
     * try that found it held before a sleep (the idle work's, which gives up
     * at once) began no wait. */
    tried = 0;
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
        {
        fprintf(out, "%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", (long long)frames[i].present,
                (long long)frames[i].frame, (long long)frames[i].gap, (long long)frames[i].cpu,
                (long long)frames[i].offscreen, (long long)frames[i].readBack, (long long)frames[i].lockWait,
                (long long)frames[i].offscreenCpu, (long long)frames[i].clear, (long long)frames[i].copy,
                (long long)frames[i].fill);
        for (int j = 0; j < 2 * slots; ++j) fprintf(out, " %lld", (long long)frames[i].calls[j]);
        fputc('\n', out);
    }
    fclose(out);
}
