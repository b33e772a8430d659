// Precompiled for every test source, after cmake/pch.h.
#pragma once
#ifdef __cplusplus
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "QtPrinters.h"
#endif
