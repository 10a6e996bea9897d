/*
 * The calling thread's floating-point control words, taken on entry to the
 * module and given back on return.
 *
 * Hosts built with Delphi or Free Pascal run with the invalid-operation,
 * division-by-zero and overflow exceptions unmasked (x87 $1332, MXCSR $1900):
 * an Inf or NaN that Qt, libpq or the module computes would raise a hardware
 * exception there and end the host. The module's code runs with every
 * exception masked, and the host gets its own words back, with the x87 flags
 * raised meanwhile cleared first (a flag left pending under an unmasked word
 * fires at the host's next x87 instruction).
 *
 * C and C++, header only: the loader library and the module share it.
 */
#ifndef NEOGRID_FLOATING_POINT_WORDS_H
#define NEOGRID_FLOATING_POINT_WORDS_H

typedef struct NeoGridFloatingPointWords {
    unsigned short x87;
    unsigned int mxcsr;
} NeoGridFloatingPointWords;

#if defined(__i386__) || defined(__x86_64__)

/* Reads both words. */
static inline NeoGridFloatingPointWords neogrid_fp_read(void)
{
    NeoGridFloatingPointWords words;
    __asm__ __volatile__("fnstcw %0" : "=m"(words.x87) : : "memory");
    __asm__ __volatile__("stmxcsr %0" : "=m"(words.mxcsr) : : "memory");
    return words;
}

/* Saves the caller's words and masks every exception (precision and
 * rounding stay as the caller set them). */
static inline NeoGridFloatingPointWords neogrid_fp_enter(void)
{
    const NeoGridFloatingPointWords saved = neogrid_fp_read();
    const unsigned short x87 = (unsigned short)(saved.x87 | 0x3Fu);
    const unsigned int mxcsr = saved.mxcsr | 0x1F80u;
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(x87) : "memory");
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr) : "memory");
    return saved;
}

/* Gives the caller its words back: pending x87 flags cleared first. */
static inline void neogrid_fp_leave(const NeoGridFloatingPointWords *saved)
{
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(saved->x87) : "memory");
    __asm__ __volatile__("ldmxcsr %0" : : "m"(saved->mxcsr) : "memory");
}

#else /* other processors: nothing to guard */

static inline NeoGridFloatingPointWords neogrid_fp_read(void)
{
    NeoGridFloatingPointWords words = {0, 0};
    return words;
}
static inline NeoGridFloatingPointWords neogrid_fp_enter(void) { return neogrid_fp_read(); }
static inline void neogrid_fp_leave(const NeoGridFloatingPointWords *saved) { (void)saved; }

#endif

#ifdef __cplusplus
/* The words masked for the lifetime of the object, the caller's back at its end. */
class FloatingPointGuard
{
public:
    FloatingPointGuard() : m_saved(neogrid_fp_enter()) {}
    ~FloatingPointGuard() { neogrid_fp_leave(&m_saved); }
    /* The words the caller had on entry. */
    const NeoGridFloatingPointWords &callerWords() const { return m_saved; }
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    NeoGridFloatingPointWords m_saved;
};
#endif

#endif
