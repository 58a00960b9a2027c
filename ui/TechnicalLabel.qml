import QtQuick

// Small captions and status lines: monospaced, semibold, upper case, tracked.
Text {
    font.family: ZemtrioTheme.monospace
    font.pixelSize: 12
    font.weight: Font.DemiBold
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.8
    color: ZemtrioTheme.ink
}
