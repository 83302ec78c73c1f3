/*
 * Gives the version text set at build time by ZANDREL_VERSION.
 */
#pragma once
#include <QString>

inline QString appVersion() { return QStringLiteral(ZANDREL_VERSION); }
