/*
 * Helpers that bring a list of records to one record class before it is written: ConvertRecords
 * replaces records of other classes in place, and AllRecordsOfClass reports the first one left.
 */
#include "LowCore/shapes/VectorSupport.h"

namespace Vector {

void ConvertRecords(CSWFItems& list, int wanted, RecordConverter convert)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSWFItem* record = list.GetItem(i);
        // Null entries and records already of the wanted class are left alone.
        if (record == nullptr || record->GetClassID() == wanted)
            continue;
        // A record with no conversion stays, and AllRecordsOfClass will later reject it.
        if (SWFItemPtr converted = convert(*record, list.GetParent(), list.GetItemStyle()))
            list.m_Items->SetItem(i, converted.release());
    }
}

bool AllRecordsOfClass(const CSWFItems& list, int wanted)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSWFItem* record = list.GetItem(i);
        if (record != nullptr && record->GetClassID() != wanted) {
            // The report names the index of the first mismatched record, and checking stops there.
            list.Report(kItemWriteFailed, i, 4, "%s record in a list of %s records", record->GetClassName(),
                        ObjectsNames[wanted]);
            return false;
        }
    }
    return true;
}

} // namespace Vector
