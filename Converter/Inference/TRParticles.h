// Every particle class.
#pragma once

#include "Converter/Inference/TRChoiceParticle.h"
#include "Converter/Inference/TRElementParticle.h"
#include "Converter/Inference/TREmptyParticle.h"
#include "Converter/Inference/TROneOrMoreParticle.h"
#include "Converter/Inference/TRSequenceParticle.h"
#include "Converter/Inference/TRTextParticle.h"
