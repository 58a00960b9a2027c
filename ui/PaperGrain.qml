import QtQuick

// Ink speckles over the paper: max(w × h ÷ 1900, 120) dots, drawn anew at random on every repaint.
Canvas {
    id: grain
    readonly property int dotCount: Math.floor(Math.max(width * height / 1900, 120))
    enabled: false
    Accessible.ignored: true
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const context = getContext("2d")
        context.clearRect(0, 0, width, height)
        const ink = ZemtrioTheme.ink
        for (let i = 0; i < dotCount; ++i) {
            context.fillStyle = Qt.rgba(ink.r, ink.g, ink.b, 0.012 + Math.random() * 0.02)
            context.beginPath()
            context.ellipse(Math.random() * width, Math.random() * height, 1, 1)
            context.fill()
        }
    }
}
