// The last-triangle record kept while annotating.
#include "annotate/target.h"

namespace annotate {

void Target::Record(const cad::Object& made) const {
    if (session.LastTriangleRecording) {
        session.LastTriangleIds.push_back(made.ObjectID());
    }
}

}  // namespace annotate
