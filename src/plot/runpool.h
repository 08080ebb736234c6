// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QThreadPool;

// The threads that the long runs spread their steps over: a pool of the program's own, one thread
// a core, made when a long run first asks for it, and whose threads start as that run's chunks
// need them; once started they are kept, idle between runs, so that a later run does not depend
// on threads that could not be started for want of memory. Qt draws some of its own painting on a
// pool too (its global one, or one of its own); that pool is not this one, so no painting of a
// screen starts the runs' threads.
//
// A chunk's work needs little stack: the pool's threads have 1 MiB each, not the 8 MiB a thread
// takes by default, so that a machine with many cores does not give the pool most of the
// program's address space.
QThreadPool &runPool();
