// Every particle class of the XML Schema model.
#pragma once

#include "Converter/XSD/TRElement.h"
#include "Converter/XSD/TRGroupRef.h"
#include "Converter/XSD/TRWildcardElement.h"
#include "Converter/XSD/TRXSDParticleAll.h"
#include "Converter/XSD/TRXSDParticleChoice.h"
#include "Converter/XSD/TRXSDParticleRepeat.h"
#include "Converter/XSD/TRXSDParticleSequence.h"
