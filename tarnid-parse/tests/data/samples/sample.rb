require "json"
require_relative "helper"

module Shapes
  class Circle
    def initialize(r)
      @r = r
    end

    def area
      3.14 * @r * @r
    end

    private

    def secret; end
  end
end

puts Shapes::Circle.new(1).area
