#include "platform/Clock.h"

#include <gtest/gtest.h>
