#include "context.h"

#include <QTextStream>

namespace morvaline {

bool GuardContext::saveOrReport() {
    if (store.SaveSettings())
        return true;
    QTextStream(stderr) << "morvaline: " << store.error() << Qt::endl;
    return false;
}

}  // namespace morvaline
