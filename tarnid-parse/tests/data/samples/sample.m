#import <Foundation/Foundation.h>
#include "helper.h"

@interface Greeter : NSObject
@property (nonatomic, copy) NSString *name;
- (NSString *)greet;
@end

@implementation Greeter
- (NSString *)greet {
    return [NSString stringWithFormat:@"hi %@", self.name];
}
@end
