// Gradients for the editor's tests, written as their stops.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

#include "host/gradation.h"

namespace gradient_stops {

inline const ColorRGB kBlack(0, 0, 0), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// Stops of (colour, position) in the order given.
inline GradationItem Gradient(std::initializer_list<std::pair<ColorRGB, int>> stops, int angle = 0) {
    GradationItem g;
    g.Angle = angle;
    g.Name = u"edited";
    for (const auto& s : stops) {
        GradationPoint p;
        p.Color = s.first;
        p.Position = s.second;
        g.Points.push_back(p);
    }
    return g;
}

inline std::vector<int> Positions(const GradationItem& g) {
    std::vector<int> v;
    for (const auto& p : g.Points) v.push_back(p.Position);
    return v;
}

inline std::vector<ColorRGB> Colours(const GradationItem& g) {
    std::vector<ColorRGB> v;
    for (const auto& p : g.Points) v.push_back(p.Color);
    return v;
}

}  // namespace gradient_stops
