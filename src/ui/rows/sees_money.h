#pragma once
// Who sees a project's money: the project's purchases and the purchase
// request screen both ask this.
#include "api/models/project.h"

// The company's owner, and the project's manager and helpers; not its
// checker, nor anyone without a job on it.
bool seesMoney(const Project &project, bool isOwner);
