// Declares the saved place state's fields.
#include "core/DataToSave.h"

#include "platform/Types.h"

namespace orbit {

// Binds each field name to the member that holds it, so a place's unlockable and its four saved
// ints can be reached by name.
void DataToSave::Describe(TypeBuilder<DataToSave>& t) {
  t.Field("objectsToCreate", &DataToSave::objectsToCreate)
      .Field("apeared", &DataToSave::apeared)
      .Field("currentPaid", &DataToSave::currentPaid)
      .Field("activated", &DataToSave::activated)
      .Field("moneyAmount", &DataToSave::moneyAmount);
}
ORBIT_REGISTER(DataToSave);

}  // namespace orbit
