#pragma once

namespace vise
{
/** One history record: the interval's input and output peak levels and its deepest gain. */
struct MeterRecord
{
    float inputDb = -120.0f;
    float outputDb = -120.0f;
    float gainReductionDb = 0.0f; // 0 or negative
};
} // namespace vise
