// Separable Gaussian blur of an 8-bit plane with integer weights.
//
// GaussBlur is the root base of every effect: the blur calls the object's message pump and
// interruption test every 100 rows, so a plain GaussBlur never pumps or stops while an effect
// (which overrides both) stays responsive and can be cancelled.
#pragma once

#include <cstddef>
#include <cstdint>

class GaussBlur {
public:
    GaussBlur() = default;
    // Deliberately not virtual: the effect base adds its own virtual destructor.
    ~GaussBlur() = default;

    // Virtual operations in table order: the message pump (no-op here), the interruption test.
    virtual void PumpMessages() { NoOp(); }
    virtual int IsInterrupted() { return 0; }

    // Blurs rows x rowBytes values in place; rows are stored at a stride of rowBytes rounded
    // up to a multiple of 4 and only the first rowBytes values of each row are touched.
    // Values outside the plane count as 255. Radius outside 1..500, a null plane or an empty
    // size leave the plane unchanged.
    void Blur(uint8_t* plane, int rowBytes, int rows, int radius);

    // Where a blur that does not work in place reads its input: Read writes the rowBytes values
    // of input row y (0 <= y < rows) to dst. Each row is read once, in order.
    class RowSource {
    public:
        virtual void Read(int y, uint8_t* dst) = 0;

    protected:
        ~RowSource() = default;
    };

    // The blur of Blur from source into out (row y at out + y * outStride, rowBytes values),
    // each result value xor-ed with flip (255 writes 255 - value). Pumps and stops as Blur does.
    // Returns how many rows were written, from row 0: rows, fewer when interrupted, 0 for the
    // arguments Blur refuses or when memory runs out.
    int BlurInto(RowSource& source, int rowBytes, int rows, int radius, uint8_t* out,
                 size_t outStride, uint8_t flip);

    // The weighted sums go through SSE2 where the weights allow it; off, every sum takes the
    // scalar path. For tests holding one path to the other; returns the previous setting.
    static bool UseVectorSums(bool on);

    // Writes count weights of the decaying half of a Gaussian (centre first) scaled so the
    // centre weight is scale; the last two weights are 0.
    static void MakeKernel(int* weights, int count, int scale);

    // Horizontal pass over one row, in place, with 255 beyond both ends: each value becomes the
    // weighted sum of its 2 * radius + 1 neighbours divided by total (saturated to a byte).
    // work must hold length + 2 * radius bytes.
    static void BlurRow(uint8_t* row, uint8_t* work, int length, int radius, int total,
                        const int* weights);

    // Builds the full symmetric kernel of 2 * radius + 1 weights for a radius in 1..500 and
    // returns its total (never 0). Radii 1 and 2 get the three-tap kernel of radius 3, the
    // smallest that blurs at all.
    static int BuildKernel(int* weights, int radius);

protected:
    static void NoOp() {}
};
