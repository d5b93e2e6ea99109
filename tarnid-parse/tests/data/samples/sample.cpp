/*
 * A small C++ program: a namespace, a class with an explicit constructor and an out-of-line const
 * method, and a main that uses them.
 */
#include <vector>
#include "widget.hpp"

namespace shapes {

class Circle {
public:
    explicit Circle(double r) : r_(r) {}
    double area() const;
private:
    double r_;
};

double Circle::area() const { return 3.14159 * r_ * r_; }

}  // namespace shapes

int main() {
    std::vector<shapes::Circle> cs{shapes::Circle(1.0)};
    return static_cast<int>(cs.front().area());
}
