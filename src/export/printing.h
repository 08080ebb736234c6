// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/figure.h"
#include "export/outcome.h"

class QPrinter;

namespace FigureExport {

// Prints the figure's page on the printer as the print dialog left it. Printed to a PDF file, the
// page is written as a saved file is, whole or not at all, with the paper, orientation and
// margins chosen: the file that was there stays as it was when anything fails. On a printer, a
// failure the printing system reports to the program is told.
Outcome print(QPrinter &printer, Figure &figure);

} // namespace FigureExport
