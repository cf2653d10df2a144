#pragma once

#include "tarrow/processor/TarrowProcessor.h"

#include <gtest/gtest.h>

namespace testing_support
{
/** The processor's parameter with this id; a missing id fails the test and throws. */
inline juce::RangedAudioParameter& param (tarrow::TarrowProcessor& p, const char* id)
{
    auto* result = p.apvts.getParameter (id);
    if (result == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        throw std::runtime_error ("no parameter");
    }
    return *result;
}

/** A parameter's value in its own units. */
inline float real (tarrow::TarrowProcessor& p, const char* id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

/** Sets a parameter in its own units inside a change gesture, as an editor would. */
inline void setReal (tarrow::TarrowProcessor& p, const char* id, float value)
{
    auto& r = param (p, id);
    r.beginChangeGesture();
    r.setValueNotifyingHost (r.convertTo0to1 (value));
    r.endChangeGesture();
}
} // namespace testing_support
