#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// The sources' phase over a run of samples: p += step, folded back into 0..1 once it reaches 1,
// with the bits of stepping one sample at a time but eight or four samples at a time where the
// rounding allows, so that the adds no longer wait on each other.
namespace veskand::dsp
{
// The phase before each of steps[0..n-1] (0 or more) into phases[0..n-1], from p (in 0..1);
// returns the phase after the last step.
//
// Within one binade [b, 2b) every float is a multiple of its ulp u, so p + s rounds to p plus the
// multiple of u nearest to s, the same for every p of the binade: a group of steps is p plus the
// sums of those multiples, which are exact. A step exactly halfway between two multiples (ties round
// to the even neighbour, which depends on p) and a group that leaves the binade, the wrap among
// them, step one sample at a time, as do phases too small for the ulp to be a normal number.
inline float stepPhases (float p, const float* steps, float* phases, int n) noexcept
{
    const auto stepOne = [&] (int k)
    {
        phases[k] = p;
        p += steps[k];
        if (p >= 1.0f)
            p -= std::floor (p);
    };

    int k = 0;
    while (k < n)
    {
        if (p >= 0x1p-60f && p < 1.0f && k + 4 <= n)
        {
            const float b = std::bit_cast<float> (std::bit_cast<uint32_t> (p) & 0x7f800000u);
            const __m128 low = _mm_set1_ps (b), high = _mm_set1_ps (2.0f * b), halfUlp = _mm_set1_ps (b * 0x1p-24f);
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            // each step of steps[j..j+3] as a multiple of u (b's ulp), their sums over the lanes,
            // and where a step lies halfway between two multiples
            const auto sumsOf = [&] (int j, __m128& ties)
            {
                const __m128 s = _mm_loadu_ps (steps + j);
                const __m128 r = _mm_sub_ps (_mm_add_ps (low, s), low);
                __m128 sums = _mm_add_ps (r, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (r), 4)));
                sums = _mm_add_ps (sums, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (sums), 8)));
                ties = _mm_cmpeq_ps (_mm_and_ps (_mm_sub_ps (s, r), magnitude), halfUlp);
                return sums;
            };
            // the phase before each step of a group of four, from the phase before its first step
            // and the phases after each
            const auto phasesBefore = [] (__m128 before, __m128 after)
            {
                return _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (after), 4)), before);
            };
            __m128 start = _mm_set1_ps (p);
            // Eight at a time: the second four's sums carry on from the first's total, which is
            // exact as every sum of multiples of u below 2b is, and a group that reaches 2b stops.
            // The phase then waits on one add per eight steps.
            for (; k + 8 <= n; k += 8)
            {
                __m128 tiesA, tiesB;
                const __m128 sumsA = sumsOf (k, tiesA);
                const __m128 sumsB = _mm_add_ps (sumsOf (k + 4, tiesB), _mm_shuffle_ps (sumsA, sumsA, _MM_SHUFFLE (3, 3, 3, 3)));
                const __m128 endsA = _mm_add_ps (start, sumsA), endsB = _mm_add_ps (start, sumsB);
                const __m128 leaves = _mm_or_ps (_mm_cmpnlt_ps (endsA, high), _mm_cmpnlt_ps (endsB, high));
                if (_mm_movemask_ps (_mm_or_ps (_mm_or_ps (tiesA, tiesB), leaves)) != 0)
                    break;
                _mm_storeu_ps (phases + k, phasesBefore (start, endsA));
                _mm_storeu_ps (phases + k + 4, phasesBefore (_mm_shuffle_ps (endsA, endsA, _MM_SHUFFLE (3, 3, 3, 3)), endsB));
                start = _mm_shuffle_ps (endsB, endsB, _MM_SHUFFLE (3, 3, 3, 3));
            }
            for (; k + 4 <= n; k += 4)
            {
                __m128 ties;
                const __m128 ends = _mm_add_ps (start, sumsOf (k, ties));
                if (_mm_movemask_ps (_mm_or_ps (ties, _mm_cmpnlt_ps (ends, high))) != 0)
                    break;
                _mm_storeu_ps (phases + k, phasesBefore (start, ends));
                start = _mm_shuffle_ps (ends, ends, _MM_SHUFFLE (3, 3, 3, 3));
            }
            p = _mm_cvtss_f32 (start);
        }
        for (const int until = std::min (n, k + 4); k < until; ++k)
            stepOne (k);
    }
    return p;
}
} // namespace veskand::dsp
