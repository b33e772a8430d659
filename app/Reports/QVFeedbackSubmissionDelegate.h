// Told on the main thread whether a feedback submission arrived.
#pragma once

#include "platform/Error.h"

class QVFeedbackSubmissionDelegate {
public:
    virtual ~QVFeedbackSubmissionDelegate() = default;
    virtual void feedbackSubmissionDidSucceed() = 0;
    virtual void feedbackSubmissionDidFailWithError(const platform::Error& error) = 0;
};
