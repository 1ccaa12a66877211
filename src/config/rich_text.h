#pragma once
// Shows an RTF information text in a Qt text pane.

class QTextDocument;

namespace wavenel {

struct RtfDocument;

// Replaces the document's contents; code page 1252 becomes Unicode here.
void fillDocument(QTextDocument& document, const RtfDocument& rtf);
void showRtf(QTextDocument& document, const char* rtf);

}  // namespace wavenel
