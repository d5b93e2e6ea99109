<?php
namespace App\Models;

use App\Contracts\Shape;

interface Named { public function name(): string; }

class User implements Named {
    public function __construct(private string $name) {}
    public function name(): string { return strtoupper($this->name); }
}

function make_user(string $n): User { return new User($n); }
