// The report windows' place in the launch: the graphical error reporter replaces the plain one.
#pragma once

void QVInstallReporters();
