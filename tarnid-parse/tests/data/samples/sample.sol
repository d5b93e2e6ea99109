// SPDX-License-Identifier: MIT
pragma solidity ^0.8.0;

import "./IERC20.sol";

contract Token {
    event Transfer(address indexed from, address indexed to, uint256 value);
    struct Account { uint256 balance; }
    enum State { Open, Closed }
    mapping(address => Account) private accounts;

    function transfer(address to, uint256 value) public returns (bool) {
        emit Transfer(msg.sender, to, value);
        return true;
    }
}
