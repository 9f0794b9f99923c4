// Alpha arithmetic of the text mask on bytes, with 256 in place of 255 in the product.
#pragma once

class OverlayOpeque {
public:
    static int MulAlpha(int a, int b) { return a * b / 256; }
    // Union of two coverages, 1 - (1 - dst)(1 - src). Over(d, 0) is d + 1 below 255, so any
    // touched transparent pixel keeps at least alpha 1.
    static int Over(int dst, int src) { return 255 - MulAlpha(255 - dst, 255 - src); }
};
