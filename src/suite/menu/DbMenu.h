#pragma once
#include <QString>
#include <QVariant>

// The stand-in menu's side of "GetParamDbMenu" values: one query of the menu (common) database,
// opened read-only. The request is "GetParamDbMenu" + "§~" + SQL + "§~" + column list; the answer
// is the first row's values of those columns in order, or a null value when no row came back.
// Only a single SELECT is run. Throws ErroreTelvar naming the problem (file, SQL).
QVariant InterrogaDbMenu(const QString& fileDb, const QString& richiesta);
