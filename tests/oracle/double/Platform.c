/* What differs by platform in the double: sleeping, the clock, locks and thread-local keys. */
#include "ClientDouble.h"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>

/* Wraps what the double needs from the operating system in one set of functions with two bodies,
   Win32 first and POSIX second, chosen by _WIN32. Locks and thread-local keys are heap objects
   that callers hold by pointer; their Free functions destroy the system object and then the
   memory, so no thread may still be using either. CPU time comes in nanoseconds, while the clock
   gives milliseconds from an arbitrary start and serves only for differences. */
int cdUnderLoaderLock(void)
{
    /* The process's loader lock, a critical section the PEB points to (offset
     * 0xA0 on 32-bit Windows, 0x110 on 64-bit; Wine keeps the same layout). */
    const char *peb = (const char *) NtCurrentTeb()->ProcessEnvironmentBlock;
    const RTL_CRITICAL_SECTION *lock = *(RTL_CRITICAL_SECTION *const *) (peb + (sizeof(void *) == 8 ? 0x110 : 0xA0));
    /* The owner field holds a thread id stored as a handle, so the current id is widened to that
       type before comparing. */
    return lock && lock->OwningThread == (HANDLE) (ULONG_PTR) GetCurrentThreadId();
}

struct cdLock { CRITICAL_SECTION section; };

void cdSleepMs(int ms) { Sleep((DWORD) ms); }
long long cdThreadCpuNs(void)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
        return 0;
    const unsigned long long k = ((unsigned long long) kernel.dwHighDateTime << 32) | kernel.dwLowDateTime;
    const unsigned long long u = ((unsigned long long) user.dwHighDateTime << 32) | user.dwLowDateTime;
    /* Both times count units of 100 ns: 20000 kernel plus 30000 user units give 5000000 ns. */
    return (long long) (k + u) * 100;
}
long long cdNowMs(void) { return (long long) GetTickCount64(); }
cdLock *cdLockNew(void)
{
    cdLock *lock = (cdLock *) calloc(1, sizeof *lock);
    InitializeCriticalSection(&lock->section);
    return lock;
}
void cdLockFree(cdLock *lock) { DeleteCriticalSection(&lock->section); free(lock); }
/* A critical section may be entered again by its owner, but a default POSIX mutex gives no such
   promise, so callers must not nest takes. */
void cdLockTake(cdLock *lock) { EnterCriticalSection(&lock->section); }
void cdLockGive(cdLock *lock) { LeaveCriticalSection(&lock->section); }

/* TLS slots have no destructor: a thread's error buffer stays when the thread ends (tests only). */
void *cdKeyNew(void (*destroy)(void *))
{
    (void) destroy;
    DWORD *slot = (DWORD *) malloc(sizeof *slot);
    *slot = TlsAlloc();
    return slot;
}
void cdKeyFree(void *key) { TlsFree(*(DWORD *) key); free(key); }
void *cdKeyGet(void *key) { return TlsGetValue(*(DWORD *) key); }
void cdKeySet(void *key, void *value) { TlsSetValue(*(DWORD *) key, value); }

#else
#include <pthread.h>
#include <time.h>

int cdUnderLoaderLock(void) { return 0; }

struct cdLock { pthread_mutex_t mutex; };

void cdSleepMs(int ms)
{
    /* tv_nsec must stay below one billion, hence the split: 1500 ms becomes 1 s and 500000000 ns. */
    struct timespec t = {ms / 1000, (long) (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}
long long cdThreadCpuNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
}
long long cdNowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long) t.tv_sec * 1000 + t.tv_nsec / 1000000;
}
cdLock *cdLockNew(void)
{
    cdLock *lock = (cdLock *) calloc(1, sizeof *lock);
    pthread_mutex_init(&lock->mutex, NULL);
    return lock;
}
void cdLockFree(cdLock *lock) { pthread_mutex_destroy(&lock->mutex); free(lock); }
void cdLockTake(cdLock *lock) { pthread_mutex_lock(&lock->mutex); }
void cdLockGive(cdLock *lock) { pthread_mutex_unlock(&lock->mutex); }

void *cdKeyNew(void (*destroy)(void *))
{
    pthread_key_t *key = (pthread_key_t *) malloc(sizeof *key);
    pthread_key_create(key, destroy);
    return key;
}
/* Deleting a key runs no destructors, so values still set in threads are not released here. */
void cdKeyFree(void *key) { pthread_key_delete(*(pthread_key_t *) key); free(key); }
void *cdKeyGet(void *key) { return pthread_getspecific(*(pthread_key_t *) key); }
void cdKeySet(void *key, void *value) { pthread_setspecific(*(pthread_key_t *) key, value); }
#endif
