import Foundation

protocol Shape {
    func area() -> Double
}

class Circle: Shape {
    let radius: Double
    init(radius: Double) { self.radius = radius }
    deinit { print("bye") }
    func area() -> Double { return Double.pi * radius * radius }
}

func describe(_ s: Shape) -> String { return "area \(s.area())" }
