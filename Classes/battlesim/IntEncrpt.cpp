/*
 * Draws the mask index, 0 to 5, once per object.
 */
#include "battlesim/IntEncrpt.h"

#include <cstdlib>

IntEncrpt::IntEncrpt() : m_nIndex(std::rand() % 6) {}
