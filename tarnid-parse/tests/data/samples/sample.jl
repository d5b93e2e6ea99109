module Shapes

export area

abstract type Shape end

struct Circle <: Shape
    r::Float64
end

const UNIT = 1.0

area(c::Circle) = pi * c.r^2

function describe(s::Shape)
    println("area: ", area(s))
end

end
