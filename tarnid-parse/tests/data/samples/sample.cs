using System;
using System.Collections.Generic;

namespace Demo
{
    public interface IShape { double Area(); }

    public struct Size { public int W, H; }

    public class Circle : IShape
    {
        private readonly double r;
        public Circle(double r) { this.r = r; }
        public double Area() => Math.PI * r * r;
    }
}
