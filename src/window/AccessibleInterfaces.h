#pragma once

// Lets screen readers see each of our controls through its accessible
// interface, and have the panes' text events count characters: the one
// place that knows both the controls and their interfaces, which depend on
// the controls' public faces alone. The program calls it at its start, and
// so does every test program.
void installAccessibleInterfaces();
