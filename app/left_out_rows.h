// The marks on the list's rows of photographs a keep-going run left out. A row's text is
// its photograph's path and stays so: the mark is the row's colour, and its tool tip
// gives the reason.
#pragma once

#include <map>
#include <string>

class QListWidget;
class QListWidgetItem;

namespace galerie {

// Marks the rows at the positions (from 0) with the reason each was left out; positions
// the list no longer has are passed over.
void MarkLeftOutRows(QListWidget& list, const std::map<int, std::string>& leftOut);

// Takes every mark off, before the next run.
void ClearLeftOutMarks(QListWidget& list);

// The reason the row's photograph was left out, empty when it is not marked.
std::string LeftOutReason(const QListWidgetItem& row);

}  // namespace galerie
