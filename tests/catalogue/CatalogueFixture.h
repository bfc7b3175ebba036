#pragma once

// The catalogue tests that drive the whole main window: a program run is ProgramRun from
// AppFixture.h; the catalogue files and grids are read as in CatalogueFiles.h.
#include "AppFixture.h"
#include "CatalogueFiles.h"
