open Printf

type shape = Circle of float | Square of float

module Geometry = struct
  let area = function
    | Circle r -> 3.14 *. r *. r
    | Square s -> s *. s
end

let () = printf "%f\n" (Geometry.area (Circle 1.0))
