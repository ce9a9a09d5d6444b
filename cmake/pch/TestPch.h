// GoogleTest and GoogleMock dominate the cost of every test file: parse them once per test program.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "LibraryPch.h"
