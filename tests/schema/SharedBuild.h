#pragma once

#include "FirebirdFile.h"

#include <QStringList>

// The whole catalogue (tables, generators, triggers) built once per test binary: the build is the slow part.
struct SharedBuild
{
    FirebirdFile file;
    QStringList messages; // progress texts of CreateTables, in order
};

SharedBuild& sharedBuild();
