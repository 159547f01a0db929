#pragma once

#include <QString>
#include <QVariantMap>

namespace morvaline::parent {

// "01.15 в 15.30-18.00" for a user's day as the service lists it.
QString RuleText(const QVariantMap& user);
// What the user does now: plays, is signed in, away, not guarded.
QString NowText(const QVariantMap& user);

}  // namespace morvaline::parent
