// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/plotrecord.h"
#include "screens/fieldvalue.h"

#include <QtGlobal>

// What the screens share of one lesson: the ratio found on the calibration screen, the seven
// values of the parameters screen, the colour index, O′ read on the plot screen, and what the
// plot screen's retained picture was drawn from. The program holds one for the whole run and
// hands it to every screen; a screen reads and writes the lesson, never another screen.
struct Lesson {
    // The height-to-width ratio of the calibration, the plot's vertical scale: set by the
    // calibration screen, read by the plot screen at each of its activations.
    double Incr = 0.0;

    // The parameters, each written only by its field's reader on the parameters screen; the
    // plot screen copies them at each of its activations.
    FieldValue VALa, VALb, VALc, VALd; // semi-axes of A and B, along x and along y
    FieldValue ALFA0, ALFA1, ALFAn;    // the last angle on A, the first and last on B

    // The colour index the plot takes its colours from: the parameters screen brings it into 0
    // to 6, every transition curve advances it.
    qint16 Miocolor = 0;

    // O′, the centre of B, read from the plot screen's two fields at each of its activations.
    FieldValue OX, OY;

    // What the plot screen's retained picture was drawn from since it was last cleared.
    PlotRecord record;

    // True when one of the seven parameters holds the rejected mark.
    bool anyParameterRejected() const {
        for (const FieldValue *v : {&VALa, &VALb, &VALc, &VALd, &ALFA0, &ALFA1, &ALFAn})
            if (v->isRejected())
                return true;
        return false;
    }
};
