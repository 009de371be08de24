// Hot loops built twice, as this processor runs them best: in the encoding
// every x86-64 runs, and in VEX encoding for processors with AVX, the one
// picked once as the program loads. Legacy-encoded SSE instructions wait on
// the vector registers' upper halves once anything has used them (the C
// library's AVX-512 string functions leave them so, and a thread starts with
// its creator's registers): on some processors a loop of double arithmetic
// then runs up to four times slower. VEX-encoded instructions do not wait.
// Both builds do the same arithmetic, with no fused multiply-adds, so their
// results are the same bits.
#pragma once

// Whether code is built a second time in VEX encoding (a build already in
// VEX encoding needs no second one). Not in the sanitizers' builds: the
// loader runs a clone's chooser before their runtime is set up, and their
// instrumentation of it crashes the program as it loads.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__) &&                \
    !defined(__AVX__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define HB_VEX_BUILDS 1
#define HB_BEST_ENCODING_CLONES __attribute__((target_clones("avx", "default")))
#else
#define HB_VEX_BUILDS 0
#define HB_BEST_ENCODING_CLONES
#endif
// Marks a lambda built into the clone that calls it: its arithmetic is then
// in that clone's encoding.
#define HB_IN_CLONE __attribute__((always_inline))

// Runs f, a lambda marked HB_IN_CLONE (as are the lambdas it calls in its hot
// loop), in the build this processor runs best; answers what f answers.
template <typename F> HB_BEST_ENCODING_CLONES auto inBestEncoding(const F& f)
{
    return f();
}
