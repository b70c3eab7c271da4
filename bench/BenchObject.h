#pragma once

#include "BenchSurfels.h"

class Object;

// A new object of the cloud's surfels in their order, with the lighting values of a new surfel;
// the caller owns it. Apart from BenchSurfels, which the OpenGL point viewer uses without the
// program's model.
Object* benchObjectOf(const BenchCloud& cloud, const char* name);
