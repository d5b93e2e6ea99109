import 'dart:math';

enum Kind { a, b }

mixin Walker { void walk() {} }

class Point {
  final double x, y;
  Point(this.x, this.y);
  double distanceTo(Point o) => sqrt(pow(x - o.x, 2) + pow(y - o.y, 2));
}

void main() {
  print(Point(0, 0).distanceTo(Point(3, 4)));
}
