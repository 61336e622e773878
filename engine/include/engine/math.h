/*
 * Supplies the arithmetic that positions, cells, tints and transforms are computed with, entirely
 * inline and with no shared state or call order. Binary operators return new values, while
 * compound assignments and the matrix's mutable element access change their object in place. A
 * transform is built by TRS, chained with the matrix product and applied to a point by
 * MultiplyPoint. Integer cells compare by value and have a std::hash specialization at the end, so
 * they can key unordered containers. Interpolation differs by type: the vector versions
 * extrapolate outside 0..1, while the colour version and mathf::Lerp clamp.
 */
#pragma once
// Small value types of the 2D world: vectors, integer cells, colours and 4x4 matrices.
// All are plain aggregates of 32-bit floats (or ints) so they copy and compare exactly.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiplying by this turns degrees into the radians std::sin and std::cos take: 90 becomes about
// 1.5708.
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison with no tolerance: results that differ only by rounding are unequal, and a
    // NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vector2&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, so it suits comparing lengths, provided the other side is squared
    // too: (3, 4) gives 25, not 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // (3, 4) becomes (0.6, 0.8). A length of 1e-5 or less gives the zero vector instead of
    // dividing by almost nothing, so callers can't rely on a result of length 1.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // t is not clamped: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v)
        : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: implicit like the 2D game code expects

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr Vector2 xy() const { return {x, y}; }
    // Dropping z has to be asked for with a cast or xy(), whereas the conversion from Vector2 is
    // implicit because it loses nothing.
    explicit constexpr operator Vector2() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // Returning the target itself avoids overshoot and rounding drift, so a caller can test
        // for arrival with ==. The zero test matters when maxDelta is negative: the first test
        // then fails even at the target, and the division below would produce NaN.
        if (m <= maxDelta || m == 0.0f) return target;
        // d / m is the unit direction. From the origin towards (3, 4, 0) with maxDelta 2, the step
        // is (0.6, 0.8, 0) * 2 = (1.2, 1.6, 0).
        return current + d / m * maxDelta;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;
    constexpr bool operator==(const Vector3Int&) const = default;
    constexpr Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3Int operator-(Vector3Int o) const { return {x - o.x, y - o.y, z - o.z}; }
};

struct Vector2Int {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// An axis-aligned box of cells: position is the lowest corner, size the extent (may be 0).
struct BoundsInt {
    Vector3Int position;
    Vector3Int size;
    constexpr Vector3Int min() const { return position; }
    // Position -2 with size 5 gives 3 on that axis, covering cells -2 to 2; loops therefore run
    // while the index is < max, and a size of 0 visits nothing.
    constexpr Vector3Int max() const { return position + size; }  // exclusive
    constexpr bool operator==(const BoundsInt&) const = default;
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Alpha defaults to 1, so a default Color is opaque black, not transparent.
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled along with the channels, and nothing is clamped, so results may leave 0..1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    // Channel-by-channel tint: white leaves the other colour unchanged, and clear() turns it into
    // transparent black.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static constexpr Color Lerp(Color a, Color b, float t) {
        // Keeps the result between the two colours: t = 1.2 gives b and t = -0.5 gives a. A NaN
        // fails both tests and passes through.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// A 4x4 matrix of 32-bit floats, stored row-major: m[row][column]. It maps column vectors
// (p' = M * p), so the translation is m[0][3], m[1][3], m[2][3].
struct Matrix4x4 {
    // The braces zero every element, so a default matrix is all zeros, not the identity;
    // identity() relies on this and writes only the diagonal.
    std::array<std::array<float, 4>, 4> m{};

    constexpr float& operator()(int row, int col) {
        // Indices are not range-checked, and a negative one becomes a huge size_t; both must be 0
        // to 3.
        return m[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    constexpr float operator()(int row, int col) const {
        return m[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    constexpr bool operator==(const Matrix4x4&) const = default;

    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i) r(i, i) = 1.0f;
        return r;
    }
    // Translation, then rotation about Z by `degreesZ`, then scale (T * R * S).
    static Matrix4x4 TRS(Vector3 translation, float degreesZ, Vector3 scale) {
        // Starting from the identity leaves the bottom row at 0, 0, 0, 1 and the entries coupling
        // z with x and y at 0, so only the cells below need writing.
        Matrix4x4 r = identity();
        float c = std::cos(degreesZ * kDeg2Rad), s = std::sin(degreesZ * kDeg2Rad);
        // Scale x multiplies all of column 0 and scale y all of column 1, which applies scale
        // before rotation. With 90 degrees and scale (2, 1, 1), the point (1, 0, 0) is stretched
        // to (2, 0, 0), then turned to about (0, 2, 0) before the translation is added.
        r(0, 0) = c * scale.x;
        r(0, 1) = -s * scale.y;
        r(1, 0) = s * scale.x;
        r(1, 1) = c * scale.y;
        r(2, 2) = scale.z;
        r(0, 3) = translation.x;
        r(1, 3) = translation.y;
        r(2, 3) = translation.z;
        return r;
    }
    // Order matters: (A * B) applied to a point applies B first, then A, so a parent's matrix goes
    // on the left of its child's.
    constexpr Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += (*this)(i, k) * o(k, j);
                r(i, j) = sum;
            }
        return r;
    }
    // Treats p as having w = 1, so the translation is always added; a direction passed here would
    // be shifted too. The bottom row is ignored and nothing is divided by w, which suits affine
    // matrices such as those from TRS.
    constexpr Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    constexpr Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
};

namespace mathf {
// The lower bound is tested first, so with lo above hi a value under lo yields lo. NaN fails both
// comparisons and is returned unchanged.
inline constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Lands exactly on the target once it is within reach: with maxDelta 3, 9 towards 10 gives 10,
    // while 0 towards 10 gives 3.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace mathf

}  // namespace engine

template <>
struct std::hash<engine::Vector3Int> {
    size_t operator()(const engine::Vector3Int& v) const noexcept {
        // Going through uint32_t stops a negative coordinate from sign-extending into the upper 32
        // bits: -1 enters as 0xFFFFFFFF.
        uint64_t h = static_cast<uint32_t>(v.x);
        // Multiplication binds tighter than ^, so the running hash is multiplied before the next
        // coordinate is mixed in. This makes the order of coordinates count, and the unsigned
        // overflow wraps by definition.
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.z);
        // Multiplication carries only towards higher bits, so the shift folds the upper bits back
        // into the lower ones, which hash tables often use to choose a bucket.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
