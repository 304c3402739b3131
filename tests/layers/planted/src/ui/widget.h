#pragma once
#include "fit/model_fit.h"
#include "platform/headless/backend.h"
